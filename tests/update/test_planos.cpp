/*
 * Checks that every statement the shipped update plans send would be accepted by Oracle as
 * written. Each plan runs against an emulated database, and the journal of what was sent is
 * scanned. The scan first takes the emulation's own refusal, then looks inside each quoted literal
 * for a decimal comma or a date not written as DD/MM/RR. A table of cases pins these verdicts
 * before the plan test relies on them.
 */
#include "platform/db/OracleEmulation.h"
#include "tests/support/PinnedLocale.h"
#include "tests/support/StepTest.h"
#include "tests/support/TemporaryDrives.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// What Oracle would refuse in a statement this program sends: what it refuses outright, and a
// literal it cannot read under the session's formats (numbers with a '.', dates as DD/MM/RR).
// Empty when Oracle takes the statement.
QString oracleFault(const QString& statement) {
    // The emulation's verdict comes first; literals are scanned only when it has nothing to
    // refuse.
    if (const QString refusal = platform::db::OracleRefusal(statement); !refusal.isEmpty())
        return refusal;
    // A doubled quote stays inside the capture, so 'a''b' yields a''b rather than ending the
    // literal early.
    static const QRegularExpression literal(QStringLiteral("'((?:[^']|'')*)'"));
    // Anchored to the whole literal: '12,5' matches, but 'a, b' and 'versão 1,5 de 13/12' do not.
    static const QRegularExpression decimalComma(QStringLiteral("^[-+]?\\d*,\\d+$"));
    // The backreference needs the same separator twice, so '2026-12-13' and '13/12/2026' match
    // while '13/12' does not.
    static const QRegularExpression dateLike(
        QStringLiteral("^\\d{1,4}([-/.])\\d{1,2}\\1\\d{1,4}(\\s.*)?$"));
    // The one date shape accepted: '13/12/26' passes, '13/12/2026' is reported as ORA-01861.
    static const QRegularExpression sessionDate(QStringLiteral("^\\d{2}/\\d{2}/\\d{2}$"));
    for (auto it = literal.globalMatch(statement); it.hasNext();) {
        const QString text = it.next().captured(1);
        if (decimalComma.match(text).hasMatch())
            return QStringLiteral("ORA-01722: invalid number ('%1')").arg(text);
        if (dateLike.match(text).hasMatch() && !sessionDate.match(text).hasMatch())
            return QStringLiteral("ORA-01861: literal does not match format string ('%1')")
                .arg(text);
    }
    return {};
}

} // namespace

TEST(OracleStatements, FaultsOfTheKindsOracleRefuses) {
    // The trailing ';' and the ':QDE' bind have no quoted literal, so their faults must come from
    // OracleRefusal. The comma in substr(NME, 1,2) lies outside quotes and is never scanned.
    const std::pair<const char*, bool> cases[] = {
        {"update ROM set QDE = '12,5' where NUM = 1", true},
        {"update ROM set DTA = '2026-12-13' where NUM = 1", true},
        {"update ROM set DTA = '13/12/2026' where NUM = 1", true},
        {"delete from ROM where NUM = 1;", true},
        {"update ROM set QDE = :QDE", true},
        {"update ROM set QDE = '12.5', DTA = '13/12/26', OBS = 'a, b' where NUM = 1", false},
        {"update ROM set OBS = 'versão 1,5 de 13/12' where NUM = 1", false},
        {"select substr(NME, 1,2) from PDT", false},
    };
    for (const auto& [statement, fault] : cases)
        EXPECT_EQ(!oracleFault(QString::fromLatin1(statement)).isEmpty(), fault) << statement;
}

// Every plan the program ships, run on the sample installation: each statement it sends, and each
// statement its step 18 holds, is one Oracle takes as written.
TEST(ShippedPlans, SendOnlyStatementsOracleTakes) {
    const std::pair<const char*, const Plano_Atualizacao*> plans[] = {
        {"distribuído", &Plano_Distribuido()},
        {"demonstração", &Plano_Demonstracao()},
    };
    // Under pt_BR, a number or date formatted from the locale comes out as 12,5 or 13/12/2026,
    // which is exactly what oracleFault catches.
    const PinnedLocale locale{"pt_BR"};
    for (const auto& [name, plan] : plans) {
        SCOPED_TRACE(name);
        // Global state is reset on each pass so one plan's run leaves nothing for the next.
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
        const TemporaryDrives drives;
        TemporaryDrives::mkpath(QStringLiteral("C:\\OneDrive\\Vindara\\Atualizacao\\"));
        ErpDatabase db;
        db.load(FixtureStatements(QStringLiteral("sample/vindara_amostra.sql")));
        RecordingView view;
        Atualizacao atualizacao(view, db.dados, *plan);
        atualizacao.Executa();
        // ASSERT returns from the whole test, so an error also skips the plans after this one.
        ASSERT_FALSE(atualizacao.Erro) << atualizacao.Num_Err.toStdString();
        const QStringList sent = db.journal.statements();
        // More than one statement keeps a run that sent almost nothing from passing vacuously.
        EXPECT_GT(sent.size(), 1);
        for (const QString& statement : sent)
            EXPECT_EQ(oracleFault(statement), QString()) << statement.toStdString();
        // Step 18's entries are checked whether or not this run reached them.
        for (const auto& entrada : plan->etapa_18.entradas)
            EXPECT_EQ(oracleFault(entrada.item), QString()) << entrada.item.toStdString();
    }
}
