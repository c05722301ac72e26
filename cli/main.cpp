// platewise-cli: see cli/cli.h.
#include "cli/cli.h"

#include <iostream>
#include <string>
#include <vector>

// Drops the program name; the value run_cli returns becomes the exit status.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return platewise::cli::run_cli(args, std::cout, std::cerr);
}
