// The script machine's start-up binding.
#pragma once

// Binds no command keys; registers the tables' start-up initialisation.
void scriptBindCommands();
