// Merlanto. The program lives in the app layer; this file only hands it the command line, so
// the executable's own unit compiles in no time.
#include "app/program_main.h"

int main(int argc, char** argv) {
    return merlanto::merlantoMain(argc, argv);
}
