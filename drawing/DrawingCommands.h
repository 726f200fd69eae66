// The drawing tools' start-up: registers the start-up step "PLTPaletteState",
// binds the dispatcher command "Zeichenwerkzeuge", which opens the
// drawing-tool palette, and passes the picture's mouse events to the
// drawing tools' handlers. The program's start-up calls it after
// plotBindCommands(), before the global initialisation runs.
#pragma once

void drawingBindCommands();
