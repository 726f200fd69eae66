// The lettering's start-up binding.
#pragma once

// Registers the glyph table's start-up initialisation and binds "RAFTest".
void letteringBindCommands();
