/*
 * Entry point: the Wendle brand in a Qt window.
 */
#include "brands/brands.h"
#include "brands/qt_launcher.h"

int main(int argc, char** argv) {
    return runQtBrand(wendleBrand(), argc, argv);
}
