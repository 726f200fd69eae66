// The drawing tools' start-up: registers the start-up step "PLTPaletteState"
// and binds the dispatcher command "Zeichenwerkzeuge", which opens the
// drawing-tool palette. The program's start-up calls it after
// plotBindCommands(), before the global initialisation runs.
#pragma once

void drawingBindCommands();
