// The command-table entries of the matrix commands, whose procedure uses the
// image stores and so sits above core.
#pragma once

// Binds "MatAdd----------" ... "MatToRM---------" to SUBMatCommand. Called
// once at start-up, after coreCommandsBindCommands().
void matlibBindCommands();
