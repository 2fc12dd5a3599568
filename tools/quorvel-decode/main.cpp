/*
 * Entry point: passes the arguments after the program name to run, with a factory that builds the
 * component decoder only when it is needed.
 */
#include "component_decoder.h"
#include "decode_cli.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return quorvel::cli::run(args, std::cin, std::cout, std::cerr,
                             [] { return quorvel::cli::makeComponentDecoder(std::cerr); });
}
