/*
 * Entry point that hands its arguments to run_window_tests.
 */
#include "support/window_tests.h"

int main(int argc, char** argv)
{
    return run_window_tests(argc, argv);
}
