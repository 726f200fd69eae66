// The command-table entries of the giant-image commands.
#pragma once

// Binds the giant-image keys ("Riesenbild kache", "Riesenbild aufba", ...). Called once at start-up.
void giantBindCommands();
