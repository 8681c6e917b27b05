// Brantock's entry point: all start-up steps live in the library.
#include "front/front.h"

int main(int argc, char** argv) { return engine_main(argc, argv); }
