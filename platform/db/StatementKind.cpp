/*
 * Classifies SQL text by its opening words with regular expressions, without parsing it.
 * withoutLead strips leading spaces, comments and opening brackets. word reads the next identifier
 * from an offset, in upper case, and moves the offset past it. openingTokens splits the opening
 * into words, quoted names and single marks. KindOf, RowChangeOf and ChangedTable go by the first
 * word after the lead, CompiledObjectOf walks the tokens of a CREATE, and AdvancesSequence
 * searches the whole text once its string literals are removed.
 */
#include "platform/db/StatementKind.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform::db {

namespace {

// Comments and opening brackets before the first word do not change what a statement is.
QString withoutLead(const QString& statement) {
    static const QRegularExpression lead(
        QStringLiteral(R"(^(?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/|\()*)"),
        QRegularExpression::DotMatchesEverythingOption);
    return statement.mid(lead.match(statement).capturedLength());
}

QString word(const QString& text, qsizetype& from) {
    // Dots belong to the word here, so "hr.emp" comes back as "HR.EMP". Because of the anchor, the
    // word must start at from after optional spaces; otherwise the result is empty and from stays
    // where it was.
    static const QRegularExpression next(QStringLiteral(R"(\s*([A-Za-z_][A-Za-z_0-9$#.]*))"));
    const auto match = next.match(text, from, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return {};
    from = match.capturedEnd();
    return match.captured(1).toUpper();
}

// The words, quoted names and marks of a statement's opening, comments left out: a word in upper
// case, a quoted name as written between its quotes (with its quote marks, to tell it from a word).
QStringList openingTokens(const QString& statement, qsizetype count) {
    // Spaces and comments before each token are skipped. A double-quoted name is kept as written.
    // A word, which has no dots here, is upper-cased. Any other non-space character, such as "."
    // or "(", is a token of its own.
    static const QRegularExpression token(
        QStringLiteral(
            R"((?:\s+|--[^\n]*(?:\n|$)|/\*.*?\*/)*("[^"]*"|[A-Za-z][A-Za-z_0-9$#]*|\S))"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList tokens;
    qsizetype at = 0;
    while (tokens.size() < count) {
        const auto match = token.match(statement, at, QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            break;
        const QString found = match.captured(1);
        tokens.append(found.startsWith(u'"') ? found : found.toUpper());
        at = match.capturedEnd();
    }
    return tokens;
}

} // namespace

std::optional<CompiledObject> CompiledObjectOf(const QString& statement) {
    // Only the first 14 tokens are read. A check past the last token compares against the empty
    // string and fails, so it does not run out of range.
    const QStringList tokens = openingTokens(statement, 14);
    qsizetype at = 0;
    const auto next = [&tokens, &at]() { return tokens.value(at++); };
    const auto skip = [&tokens, &at](std::initializer_list<const char*> words) {
        for (const char* word : words)
            if (tokens.value(at) == QLatin1String(word)) {
                ++at;
                return true;
            }
        return false;
    };
    if (next() != QLatin1String("CREATE"))
        return std::nullopt;
    // OR must be followed by REPLACE: "CREATE OR FOO" gives nothing.
    if (skip({"OR"}) && !skip({"REPLACE"}))
        return std::nullopt;
    // The empty body skips any run of these modifiers, in any order.
    while (skip({"EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "FORCE", "NOFORCE"})) {
    }
    QString type = next();
    static const QStringList types{QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
                                   QStringLiteral("PACKAGE"),   QStringLiteral("TRIGGER"),
                                   QStringLiteral("TYPE"),      QStringLiteral("VIEW")};
    if (!types.contains(type))
        return std::nullopt;
    // Only a PACKAGE or TYPE takes BODY into its type, as in "PACKAGE BODY".
    if ((type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) && skip({"BODY"}))
        type += QStringLiteral(" BODY");
    if (tokens.value(at) == QLatin1String("IF") && tokens.value(at + 1) == QLatin1String("NOT") &&
        tokens.value(at + 2) == QLatin1String("EXISTS"))
        at += 3;
    // The owner's schema may come first: the object is the name after it.
    QString name = next();
    // A dot is its own token, so "hr.pkg" comes as HR, ".", PKG, and the name becomes PKG.
    if (tokens.value(at) == QLatin1String(".")) {
        ++at;
        name = next();
    }
    // "MyProc" in quotes gives MyProc, with its case kept. The quoted empty name has size 2, so it
    // falls through to the letter check below, which rejects it.
    if (name.size() > 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return CompiledObject{name.mid(1, name.size() - 2), type};
    if (name.isEmpty() || !name[0].isLetter())
        return std::nullopt;
    return CompiledObject{name, type};
}

StatementKind KindOf(const QString& statement) {
    const QString text = withoutLead(statement);
    // A labelled PL/SQL block: <<name>> declare ... or <<name>> begin ...
    if (text.startsWith(QLatin1String("<<")))
        return StatementKind::CommitsImplicitly;
    qsizetype at = 0;
    // Text that does not open with a letter or underscore gives an empty word, which falls through
    // to Other.
    const QString first = word(text, at);
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH"))
        return StatementKind::Read;
    if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") ||
        first == QLatin1String("DELETE") || first == QLatin1String("MERGE"))
        return StatementKind::ChangesRows;
    if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK") ||
        first == QLatin1String("SAVEPOINT") || first == QLatin1String("END"))
        return StatementKind::EndsTransaction;
    // Changing the session's settings commits nothing.
    if (first == QLatin1String("ALTER")) {
        // This reads into a copy of the offset. ALTER SESSION is Other; any other ALTER commits
        // implicitly.
        qsizetype after = at;
        return word(text, after) == QLatin1String("SESSION") ? StatementKind::Other
                                                             : StatementKind::CommitsImplicitly;
    }
    // BEGIN and DECLARE open PL/SQL blocks. CALL, EXEC and EXECUTE run stored code, which may
    // commit.
    static const QStringList definitions{
        QStringLiteral("CREATE"),       QStringLiteral("DROP"),    QStringLiteral("RENAME"),
        QStringLiteral("TRUNCATE"),     QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
        QStringLiteral("COMMENT"),      QStringLiteral("ANALYZE"), QStringLiteral("AUDIT"),
        QStringLiteral("NOAUDIT"),      QStringLiteral("PURGE"),   QStringLiteral("FLASHBACK"),
        QStringLiteral("BEGIN"),        QStringLiteral("DECLARE"), QStringLiteral("CALL"),
        QStringLiteral("EXEC"),         QStringLiteral("EXECUTE"), QStringLiteral("ASSOCIATE"),
        QStringLiteral("DISASSOCIATE"),
    };
    if (definitions.contains(first))
        return StatementKind::CommitsImplicitly;
    return StatementKind::Other;
}

bool AdvancesSequence(const QString& statement) {
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression nextValue(
        QStringLiteral(R"(\b[A-Za-z_][A-Za-z_0-9$#"]*\s*\.\s*NEXTVAL\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // A copy is needed, since remove changes its string. With literals gone, "select 'a.nextval'
    // from dual" does not match, but "values (s.nextval)" does.
    return nextValue.match(QString(statement).remove(literal)).hasMatch();
}

RowChange RowChangeOf(const QString& statement) {
    qsizetype at = 0;
    const QString first = word(withoutLead(statement), at);
    if (first == QLatin1String("INSERT"))
        return RowChange::Insert;
    if (first == QLatin1String("UPDATE"))
        return RowChange::Update;
    if (first == QLatin1String("DELETE"))
        return RowChange::Delete;
    if (first == QLatin1String("MERGE"))
        return RowChange::Merge;
    return RowChange::None;
}

QString ChangedTable(const QString& statement) {
    const QString text = withoutLead(statement);
    qsizetype at = 0;
    const QString first = word(text, at);
    // rest is the text after the first word, and from indexes into rest.
    QString rest = text.mid(at).trimmed();
    qsizetype from = 0;
    if (first == QLatin1String("UPDATE")) {
        // "UPDATE emp SET" gives EMP. "UPDATE (SELECT ... FROM a JOIN b) SET" gives A. A bracket
        // with no FROM in it gives an empty name.
        if (!rest.startsWith(u'('))
            return word(rest, from);
        // A join view: the first table it reads.
        static const QRegularExpression table(
            QStringLiteral(R"(\bFROM\s+([A-Za-z_][A-Za-z_0-9$#.]*))"),
            QRegularExpression::CaseInsensitiveOption);
        return table.match(rest).captured(1).toUpper();
    }
    // INTO and FROM may stand before the table.
    if (first == QLatin1String("INSERT") || first == QLatin1String("MERGE") ||
        first == QLatin1String("DELETE")) {
        // "INSERT INTO t", "DELETE FROM t", "DELETE t" and "MERGE INTO t" each give T.
        QString next = word(rest, from);
        if (next == QLatin1String("INTO") || next == QLatin1String("FROM"))
            next = word(rest, from);
        return next;
    }
    return {};
}

} // namespace platform::db
