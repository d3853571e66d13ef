#include "app/Programa.h"

int main(int argc, char* argv[]) {
    return Programa(argc, argv, Plano_Distribuido());
}
