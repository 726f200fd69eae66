// QPEXCSTL: band 1 of store 0 as an ASCII STL triangle mesh, the top surface
// alone or a closed solid down to a base height.
#pragma once
#include <cstdint>

// mode chooses the number pattern and the floor above the base (-2, -1, 1 to
// 20; any other value the general form); heights below the floor are lifted
// to it. invert negates every normal, the vertex order stays.
void EXCStlExport(int32_t mode, bool surfaceOnly, double base, bool invert);
