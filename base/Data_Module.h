#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

// The data module: the one database connection and the four queries every part of the program
// reads and changes the schema through.
class Tdm {
public:
    Tdm();

    platform::db::Connection FDConnection{QStringLiteral("FDConnection")};
    platform::db::Query fdqry_Temp{FDConnection, QStringLiteral("fdqry_Temp")};
    platform::db::Query fdqry_Auxiliar{FDConnection, QStringLiteral("fdqry_Auxiliar")};
    platform::db::Query fdqry_Atualiza{FDConnection, QStringLiteral("fdqry_Atualiza")};
    platform::db::Query fdqry_Funcao{FDConnection, QStringLiteral("fdqry_Funcao"),
                                     platform::db::FetchMode::All};

private:
    void DataModuleCreate();
};

extern Tdm* dm;
