/*
 * Hands the process arguments to Brickloom_Main and returns its exit status.
 */
#include "Brickloom/Brickloom.h"

int main(int argc, char** argv) { return Brickloom_Main(argc, argv); }
