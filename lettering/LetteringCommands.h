// The lettering's start-up binding.
#pragma once

// Binds no command keys yet; registers the glyph table's start-up initialisation.
void letteringBindCommands();
