#include "base/Data_Module.h"

Tdm* dm = nullptr;

Tdm::Tdm() {
    DataModuleCreate();
}

// Only the parameters: the connection opens with the first statement.
void Tdm::DataModuleCreate() {
    auto& params = FDConnection.Params();
    params.clear();
    params.append(QStringLiteral("DriverID=Ora"));
    params.append(QStringLiteral("Database=") + QStringLiteral("XE"));
    params.append(QStringLiteral("User_Name=TALORIN"));
    params.append(QStringLiteral("Password=") + QStringLiteral("KWEZBOL"));
}
