// MATLIB: the matrix library.
#pragma once
