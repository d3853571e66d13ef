/*
 * Defines the start-up's process-wide flags and texts, false or empty at first;
 * Reinicia_Estado_Inicio sets every one back to those values.
 */
#include "base/Estado_Inicio.h"

bool Maq_Sup = false;
QString Nme_Usu;
QString Des_Err;
bool Err_Dm = false;
bool Err_Usu_Log = false;
bool Err_Des = false;
QString Con_Sup;

void Reinicia_Estado_Inicio() {
    Maq_Sup = false;
    Nme_Usu.clear();
    Des_Err.clear();
    Err_Dm = false;
    Err_Usu_Log = false;
    Err_Des = false;
    Con_Sup.clear();
}
