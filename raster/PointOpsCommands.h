// The command-table entries of the point operations (QPSUBRAD) and the image
// combinations (QPSUBARI).
#pragma once

// Binds "Negativ", "Invertieren", "ConOperator", "GrauwertExpo2",
// "GrauwertExpo3", "Grauwertersetzung", "Grauwerte linear transformieren",
// "Grauwertbereich beschneiden", "Bytes tauschen", "RadNormieren" (store 4
// into store 0), the thirteen operator commands "Add" ... "MAdd", "AriGAdd2",
// "Einkopieren", "Unterlegen" (stores 4 and 8 into store 0) and "AGAD"
// (stores 4, 8 and 9 into store 0). Called once at start-up.
void rasterPointOpsBindCommands();
