/*
 * Hands the command line to runMain and returns its exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) { return qvt::runMain(argc, argv); }
