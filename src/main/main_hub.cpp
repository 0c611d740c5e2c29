/*
 * Hands the process over to RunHub and returns its exit code.
 */
#include "main/programs.h"

int main(int argc, char** argv) { return tv::programs::RunHub(argc, argv); }
