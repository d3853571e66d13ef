#pragma once

#include "base/Estado_Inicio.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/RecordingView.h"
#include "update/Atualizacao.h"

#include <gtest/gtest.h>

// Update runs on a fresh ERP schema, with the steps each test switches on in its plan.
class StepTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
    }

    // Runs the update with the test's plan and this step switched on; the journal holds what the
    // run sent.
    void run(int etapa) { run(etapa, db, view); }
    // The same on another database, seen by another view.
    void run(int etapa, ErpDatabase& on, RecordingView& seen) {
        plano.Liga(etapa);
        on.journal.clear();
        Atualizacao atualizacao(seen, on.dados, plano);
        atualizacao.Executa();
        erro = atualizacao.Erro;
        num_err = atualizacao.Num_Err;
    }

    QString scalar(const QString& select) const { return db.schema.scalar(select); }
    QStringList sent() const { return db.journal.statements(); }
    std::uint16_t lastMessage() const { return view.messages.last().number; }

    ErpDatabase db;
    Plano_Atualizacao plano;
    RecordingView view;
    bool erro = false;
    QString num_err;
};
