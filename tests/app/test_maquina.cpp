/*
 * Checks how a machine is identified from the serial of drive C. A reader lambda answers a fixed
 * value and checks that it was asked for "C:\\". Serial_Volume turns that value into text, and
 * Identifica_Maquina sets the shared start-up state Maq_Sup and Nme_Usu, which is why each case
 * resets it first. The data module is checked to hold its parameters without connecting.
 */
#include "app/Maquina.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

// Any root other than "C:\\" fails the calling test; an empty optional acts as an unreadable
// drive.
Leitor_Serial serial(std::optional<std::uint32_t> value) {
    return [value](const QString& root) {
        EXPECT_EQ(root, QStringLiteral("C:\\"));
        return value;
    };
}

} // namespace

// The serial is padded on the left to eight upper-case digits, so 0xABCDEF gives "00ABCDEF".
TEST(Serial_Volume, EightUpperCaseHexDigits) {
    EXPECT_EQ(Serial_Volume("C", serial(1)), QStringLiteral("00000001"));
    EXPECT_EQ(Serial_Volume("C", serial(0xABCDEF)), QStringLiteral("00ABCDEF"));
    EXPECT_EQ(Serial_Volume("C", serial(0xFFFFFFFFu)), QStringLiteral("FFFFFFFF"));
}

// Whether the reader answers nothing or throws platform::Exception, the result is empty text and
// nothing is propagated.
TEST(Serial_Volume, UnreadableGivesEmptyText) {
    EXPECT_EQ(Serial_Volume("C", serial(std::nullopt)), QString());
    const Leitor_Serial failing = [](const QString&) -> std::optional<std::uint32_t> {
        throw platform::Exception(QStringLiteral("no drive"));
    };
    EXPECT_EQ(Serial_Volume("C", failing), QString());
}

TEST(Identifica_Maquina, EachListedSerialIsASupportMachine) {
    const QStringList seriais = Seriais_Suporte();
    ASSERT_EQ(seriais.size(), 5);
    for (const QString& listed : seriais) {
        Reinicia_Estado_Inicio();
        EXPECT_TRUE(Identifica_Maquina(serial(listed.toUInt(nullptr, 16)))) << listed.toStdString();
        EXPECT_TRUE(Maq_Sup);
        EXPECT_EQ(Nme_Usu, QStringLiteral("SUPORTE"));
    }
    // The state is reset after the loop so that the last support identity does not reach later
    // tests.
    Reinicia_Estado_Inicio();
}

TEST(Identifica_Maquina, CustomerMachineOrUnreadableSerial) {
    for (const auto& value :
         {std::optional<std::uint32_t>(0x12345678), std::optional<std::uint32_t>()}) {
        Reinicia_Estado_Inicio();
        EXPECT_FALSE(Identifica_Maquina(serial(value)));
        EXPECT_FALSE(Maq_Sup);
        EXPECT_EQ(Nme_Usu, QString());
    }
}

TEST(Data_Module, HoldsExactlyTheFourParametersAndStaysClosed) {
    Tdm modulo;
    EXPECT_EQ(modulo.FDConnection.Params(), (QStringList{"DriverID=Ora", "Database=XE",
                                                         "User_Name=TALORIN", "Password=KWEZBOL"}));
    EXPECT_FALSE(modulo.FDConnection.Connected());
    EXPECT_EQ(modulo.fdqry_Funcao.fetchMode(), platform::db::FetchMode::All);
    for (const auto* query : {&modulo.fdqry_Temp, &modulo.fdqry_Auxiliar, &modulo.fdqry_Atualiza}) {
        EXPECT_EQ(query->fetchMode(), platform::db::FetchMode::OnDemand);
        EXPECT_EQ(&query->connection(), &modulo.FDConnection);
    }
}
