#pragma once

#include "platform/db/DryRun.h"
#include "update/Atualizacao.h"

#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

class Tdm;

// What a view shows of a dry run as it goes.
class Relato_Simulacao {
public:
    virtual ~Relato_Simulacao() = default;
    // A line under the current step: a change with its rows, what is not simulated, what a real
    // run would do besides.
    virtual void Linha(const QString& linha) = 0;
    // A statement the database refused; the run then fails as any run would.
    virtual void Instrucao_Falhou(const QString& instrucao) = 0;
};

// The dry run of an update, whatever view drives it: the same run in one transaction that is
// rolled back at the end. What no rollback undoes is never done, only listed: the statements the
// database would commit (withheld by the connection's dry run), files, the new version and the
// backup scripts; the reports go to a temporary folder of their own. It counts the rows each step
// would change, by table.
class Simulacao : public platform::db::SimulationObserver, public Simulacao_Atualizacao {
public:
    // tela: whose step caption files each line; como_oracle applies Oracle's rule of what cannot
    // be rolled back on another database too.
    Simulacao(Tdm& dados, const UpdateView& tela, Relato_Simulacao& relato, bool como_oracle);
    ~Simulacao() override;
    Simulacao(const Simulacao&) = delete;
    Simulacao& operator=(const Simulacao&) = delete;

    // A new temporary folder for the reports, left for the administrator to read. False, with the
    // reason, when it cannot be made.
    bool Cria_Pasta_Relatorios(QString& problema);
    // From here every statement of the data module runs in the transaction.
    void Inicia();
    // Rolls the transaction back and says so in the journal; raises DatabaseError when the
    // database would not roll back.
    void Desfaz();
    bool Iniciada() const { return execucao_ != nullptr; }
    // By step, the rows the statements would touch in each table, by kind of change (a row deleted
    // and inserted again counts in both), and the count of what was not simulated.
    QStringList Resumo() const;

    // A statement on one line, cut when long.
    static QString Uma_Linha(const QString& instrucao);

    // platform::db::SimulationObserver
    void RowsChanged(const QString& statement, qint64 rows) override;
    void Withheld(const QString& statement, const QString& reason) override;
    void Failed(const QString& statement, const QString& error) override;
    void SequenceAdvanced(const QString& statement) override;

    // Simulacao_Atualizacao
    void Lista(const QString& linha) override { relato_.Linha(linha); }
    QString Pasta_Relatorios() const override { return pasta_relatorios_; }

private:
    struct Resumo_Tabela {
        QString nome;
        qint64 excluidas = 0;
        qint64 incluidas = 0;
        qint64 alteradas = 0;
        qint64 mescladas = 0; // by merge: inserted or updated, the database does not say which
    };
    struct Resumo_Etapa {
        QString legenda;
        QVector<Resumo_Tabela> tabelas; // in the order first changed
        int nao_simuladas = 0;
    };
    Resumo_Etapa& resumoDaEtapa();

    Tdm& dados_;
    const UpdateView& tela_;
    Relato_Simulacao& relato_;
    const bool como_oracle_;
    std::unique_ptr<platform::db::DryRun> execucao_;
    QString pasta_relatorios_;
    QVector<Resumo_Etapa> resumo_;
};
