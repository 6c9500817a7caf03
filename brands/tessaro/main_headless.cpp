/*
 * Entry point: the Tessaro brand on the headless runtime.
 */
#include "brands/brands.h"
#include "brands/headless_launcher.h"

int main(int argc, char** argv) {
    return runHeadlessBrand(tessaroBrand(), argc, argv);
}
