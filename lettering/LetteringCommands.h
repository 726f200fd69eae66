// The lettering's start-up binding.
#pragma once

// Registers the start-up steps of the glyph table and the position set, and
// binds "RAFTest", "HLZ-Positioniere", "HLZ-Setzen" and the position-set commands.
void letteringBindCommands();
