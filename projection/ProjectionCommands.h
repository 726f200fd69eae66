// The projection engines' start-up binding.
#pragma once

// Binds "RTA-Transformato", "RTA-Directtransf", "RTA-Radiometriet" and "RTA-Merkmalsraum".
void projectionBindCommands();
