// The command-table entry of the Topojob runner.
#pragma once

// Binds "Topojob starten-". Called once at start-up, after the giant-image keys.
void giantBatchBindCommands();
