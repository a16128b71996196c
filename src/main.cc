/*
 * Hands the command-line arguments to trovik::cli::Execute, which runs the program.
 */
#include "cli/root.h"

int main(int argc, char** argv) { trovik::cli::Execute(argc, argv); }
