// The allocation counter of the skin tests, shared here.
#include "../skin/alloccount.cpp"
