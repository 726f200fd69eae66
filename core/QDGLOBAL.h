// Global declarations shared by the whole program.
#pragma once
