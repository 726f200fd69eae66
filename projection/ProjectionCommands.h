// The projection engines' start-up binding.
#pragma once

// Binds "RTA-Transformato", "RTA-Directtransf", "RTA-Radiometriet", "RTA-Merkmalsraum",
// "TRV-Projektor---" and "TRV-Ellipsoidein".
void projectionBindCommands();
