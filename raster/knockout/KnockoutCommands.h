// The alpha separation's and the knock-outs' entries in the command table.
#pragma once

// Binds "Alphaseparation-" and "Alphavalidierung" (store 4 into store 0) and
// "Freistellen/Farb", "Freistellen/Schw", "Freistellen/Pro-" (stores 4 and 8
// into store 0; width, strength or difference, and hardness in integers 1 to
// 3, handed back held to their ranges). Called once at start-up, after
// terrainBindCommands().
void rasterKnockoutBindCommands();
