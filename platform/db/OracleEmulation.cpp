#include "platform/db/OracleEmulation.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/StatementKind.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>

namespace platform::db {

namespace {

constexpr int EmulationVersion = 3;

// The schema under emulation: the first schema of the session's search path.
const char* const CurrentSchema = "(select oid from pg_namespace where nspname = current_schema())";

QString dataType() {
    return QStringLiteral(
        "case a.atttypid when 'varchar'::regtype then 'VARCHAR2' when 'bpchar'::regtype then "
        "'CHAR' when 'numeric'::regtype then 'NUMBER' when 'int4'::regtype then 'NUMBER' when "
        "'int8'::regtype then 'NUMBER' when 'int2'::regtype then 'NUMBER' when "
        "'timestamp'::regtype then 'DATE' when 'date'::regtype then 'DATE' when 'text'::regtype "
        "then 'CLOB' else upper(format_type(a.atttypid, null)) end");
}

QStringList installStatements() {
    const QString ns = QString::fromLatin1(CurrentSchema);
    return {
        QStringLiteral("create schema if not exists oracle_compat"),
        QStringLiteral("create or replace view oracle_compat.user_tables as "
                       "select upper(c.relname)::varchar(128) as table_name from pg_class c "
                       "where c.relnamespace = %1 and c.relkind in ('r', 'p')")
            .arg(ns),
        QStringLiteral(
            // Oracle lists the columns of views too.
            "create or replace view oracle_compat.user_tab_columns as "
            "select upper(c.relname)::varchar(128) as table_name, "
            "upper(a.attname)::varchar(128) as column_name, (%2)::varchar(128) as data_type, "
            "case when a.atttypid in ('varchar'::regtype, 'bpchar'::regtype) and a.atttypmod > 4 "
            "then a.atttypmod - 4 when a.atttypid in ('timestamp'::regtype, 'date'::regtype) "
            "then 7 else 22 end as data_length, "
            "case when a.atttypid = 'numeric'::regtype and a.atttypmod > 4 "
            "then ((a.atttypmod - 4) >> 16) end as data_precision, "
            "case when a.atttypid = 'numeric'::regtype and a.atttypmod > 4 "
            "then ((a.atttypmod - 4) & 65535) end as data_scale, "
            "case when a.attnotnull then 'N' else 'Y' end::varchar(1) as nullable, "
            "a.attnum as column_id "
            "from pg_attribute a join pg_class c on c.oid = a.attrelid "
            "where c.relnamespace = %1 and c.relkind in ('r', 'p', 'v', 'm') and a.attnum > 0 "
            "and not a.attisdropped order by c.relname, a.attnum")
            .arg(ns, dataType()),
        // Oracle lists each NOT NULL column as a check constraint of its own.
        QStringLiteral(
            "create or replace view oracle_compat.user_constraints as "
            "select upper(t.relname)::varchar(128) as table_name, "
            "upper(k.conname)::varchar(128) as constraint_name, "
            "(case k.contype when 'p' then 'P' when 'u' then 'U' when 'f' then 'R' else 'C' "
            "end)::varchar(1) as constraint_type "
            "from pg_constraint k join pg_class t on t.oid = k.conrelid "
            "where t.relnamespace = %1 and k.contype in ('p', 'u', 'f', 'c') "
            "union all "
            "select upper(t.relname)::varchar(128), ('SYS_C' || t.oid || '_' || "
            "a.attnum)::varchar(128), "
            "'C'::varchar(1) from pg_attribute a join pg_class t on t.oid = a.attrelid "
            "where t.relnamespace = %1 and t.relkind in ('r', 'p') and a.attnum > 0 "
            "and not a.attisdropped and a.attnotnull and not exists (select 1 from pg_constraint p "
            "where p.conrelid = t.oid and p.contype = 'p' and a.attnum = any(p.conkey))")
            .arg(ns),
        QStringLiteral("create or replace view oracle_compat.user_indexes as "
                       "select upper(i.relname)::varchar(128) as index_name, "
                       "upper(t.relname)::varchar(128) as table_name, "
                       "(case when x.indisunique then 'UNIQUE' else 'NONUNIQUE' end)::varchar(9) "
                       "as uniqueness from pg_index x join pg_class i on i.oid = x.indexrelid "
                       "join pg_class t on t.oid = x.indrelid where t.relnamespace = %1")
            .arg(ns),
        QStringLiteral("create or replace view oracle_compat.user_sequences as "
                       "select upper(s.sequencename)::varchar(128) as sequence_name, "
                       "s.min_value, s.max_value, s.increment_by, "
                       "coalesce(s.last_value + s.increment_by, s.start_value) as last_number "
                       "from pg_sequences s where s.schemaname = current_schema()"),
        // Oracle keeps a stored program that does not compile, INVALID, with its compiler's
        // errors in USER_ERRORS. PostgreSQL refuses such a body as it is created, so the
        // emulation records no error itself: compilation_errors holds what Oracle's compiler
        // would have recorded, written by the administrator (a test, standing in for the
        // compiler), never by the schema's owner, who only reads USER_ERRORS.
        QStringLiteral("create table if not exists oracle_compat.compilation_errors ("
                       "owner varchar(128) not null, name varchar(128) not null, "
                       "type varchar(12) not null, sequence numeric not null, "
                       "line numeric not null, position numeric not null, "
                       "text varchar(4000) not null, attribute varchar(9) not null default "
                       "'ERROR', message_number numeric not null default 0)"),
        QStringLiteral("create or replace view oracle_compat.user_errors as "
                       "select name, type, sequence, line, position, text, attribute, "
                       "message_number from oracle_compat.compilation_errors "
                       "where owner = current_schema()"),
        // Each object once, by Oracle's name for its type; one with compilation errors is
        // INVALID, and is there even when PostgreSQL never created it, as Oracle keeps it.
        QStringLiteral(
            "create or replace view oracle_compat.user_objects as "
            "with errors as (select name, type, attribute from oracle_compat.compilation_errors "
            "where owner = current_schema()), objects (object_name, object_type) as ("
            "select upper(c.relname), case c.relkind when 'v' then 'VIEW' when 'm' then "
            "'MATERIALIZED VIEW' when 'S' then 'SEQUENCE' when 'i' then 'INDEX' else 'TABLE' end "
            "from pg_class c where c.relnamespace = %1 and c.relkind in ('r', 'p', 'v', 'm', "
            "'S', 'i') "
            "union select upper(p.proname), case p.prokind when 'p' then 'PROCEDURE' else "
            "'FUNCTION' end from pg_proc p where p.pronamespace = %1 and p.prokind in ('f', "
            "'p') "
            "union select upper(t.tgname), 'TRIGGER' from pg_trigger t join pg_class c on c.oid "
            "= t.tgrelid where c.relnamespace = %1 and not t.tgisinternal "
            "union select name, type from errors) "
            "select o.object_name::varchar(128) as object_name, "
            "o.object_type::varchar(23) as object_type, "
            "(case when exists (select 1 from errors e where e.name = o.object_name and e.type "
            "= o.object_type and e.attribute = 'ERROR') then 'INVALID' else 'VALID' "
            "end)::varchar(7) as status from objects o")
            .arg(ns),
        QStringLiteral("create or replace function oracle_compat.nvl(anycompatible, anycompatible) "
                       "returns anycompatible language sql immutable as "
                       "'select coalesce($1, $2)'"),
        QStringLiteral("create or replace function oracle_compat.substr(anyelement, numeric, "
                       "numeric) returns text language sql immutable as "
                       "'select pg_catalog.substr($1::text, trunc($2)::int, trunc($3)::int)'"),
        // Oracle turns text into numbers and dates when it is stored; casts need a superuser, and
        // without one the statements that rely on them fail as any refused statement does.
        QStringLiteral(
            "do $$ declare target regtype; begin "
            "foreach target in array array['numeric', 'timestamp', 'date']::regtype[] loop "
            "if not exists (select 1 from pg_cast where castsource = 'text'::regtype "
            "and casttarget = target) then "
            "execute format('create cast (text as %s) with inout as assignment', target); "
            "end if; end loop; "
            "exception when insufficient_privilege then null; end $$"),
        // The schema's owner, like any Oracle user, reads the dictionary and calls the functions.
        QStringLiteral("grant usage on schema oracle_compat to public"),
        QStringLiteral("grant select on all tables in schema oracle_compat to public"),
        QStringLiteral("revoke all on oracle_compat.compilation_errors from public"),
        QStringLiteral("create or replace function oracle_compat.emulation_version() returns int "
                       "language sql immutable as 'select %1'")
            .arg(EmulationVersion),
    };
}

void run(QSqlQuery& query, const QString& statement) {
    if (!query.exec(statement)) {
        const QSqlError error = query.lastError();
        throw DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }
}

QRegularExpression pattern(const char* text) {
    return QRegularExpression(QString::fromLatin1(text),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// Each match of a pattern outside quoted literals, replaced by what the callback makes of it.
QString
replaceOutsideLiterals(const QString& text, const QRegularExpression& re,
                       const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
    QStringList pieces = text.split(u'\'');
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        QString& piece = pieces[i];
        QString result;
        qsizetype last = 0;
        for (auto it = re.globalMatch(piece); it.hasNext();) {
            const auto match = it.next();
            result += piece.mid(last, match.capturedStart() - last) + replacement(match);
            last = match.capturedEnd();
        }
        piece = result + piece.mid(last);
    }
    return pieces.join(u'\'');
}

// A statement cut into code, quoted literals ('it''s', quotes included), quoted names and comments;
// each piece a view into the statement, which must outlive it.
struct Piece {
    enum Kind { Code, Literal, QuotedName, Comment } kind;
    QStringView text;
};
using Pieces = QVarLengthArray<Piece, 32>;

Pieces lex(QStringView statement) {
    Pieces pieces;
    const qsizetype n = statement.size();
    const auto startsWith = [&](qsizetype i, char16_t first, char16_t second) {
        return statement[i] == first && i + 1 < n && statement[i + 1] == second;
    };
    qsizetype code = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = statement[i];
        qsizetype end = -1;
        Piece::Kind kind = Piece::Code;
        if (c == u'\'') {
            kind = Piece::Literal;
            end = i + 1;
            while (end < n &&
                   !(statement[end] == u'\'' && (end + 1 >= n || statement[end + 1] != u'\'')))
                end += statement[end] == u'\'' ? 2 : 1;
            end = std::min(end + 1, n);
        } else if (c == u'"') {
            kind = Piece::QuotedName;
            end = statement.indexOf(u'"', i + 1);
            end = end < 0 ? n : end + 1;
        } else if (startsWith(i, u'-', u'-')) {
            kind = Piece::Comment;
            end = statement.indexOf(u'\n', i);
            end = end < 0 ? n : end;
        } else if (startsWith(i, u'/', u'*')) {
            kind = Piece::Comment;
            end = statement.indexOf(u"*/", i + 2);
            end = end < 0 ? n : end + 2;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        if (i > code)
            pieces.append({Piece::Code, statement.sliced(code, i - code)});
        pieces.append({kind, statement.sliced(i, end - i)});
        code = i = end;
    }
    if (n > code)
        pieces.append({Piece::Code, statement.sliced(code)});
    return pieces;
}

// The statement's code alone: each literal as one placeholder, comments as blanks.
QString codeOf(QStringView statement) {
    QString code;
    code.reserve(statement.size());
    for (const Piece& piece : lex(statement)) {
        switch (piece.kind) {
        case Piece::Code:
            code += piece.text;
            break;
        case Piece::Comment:
            code += u' ';
            break;
        case Piece::QuotedName:
            code += u"\"n\"";
            break;
        case Piece::Literal:
            code += u"'x'";
            break;
        }
    }
    return code;
}

// '' is NULL to Oracle, except that Oracle's || takes NULL as empty, so beside || it stays ''.
QString emptyTextAsNull(const QString& statement) {
    if (!statement.contains(QLatin1String("''")))
        return statement;
    const Pieces pieces = lex(statement);
    QString result;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const bool concatenated =
            (i > 0 && pieces[i - 1].text.trimmed().endsWith(u"||")) ||
            (i + 1 < pieces.size() && pieces[i + 1].text.trimmed().startsWith(u"||"));
        if (piece.kind == Piece::Literal && piece.text == u"''" && !concatenated)
            result += u"NULL";
        else
            result += piece.text;
    }
    return result;
}

// Whether a statement may start with one of the words, as a pattern anchored at its start
// ("^\s*word\b", case ignored) would find it, answered without running one: the patterns cost
// more than the rest of the rewrite. Anything but plain ASCII before or right after the first
// word leaves the answer to the pattern.
bool mayStartWith(QStringView statement, std::initializer_list<const char16_t*> words) {
    const auto ascii = [](QChar c) { return c.unicode() < 128; };
    qsizetype start = 0;
    while (start < statement.size() && statement[start].isSpace())
        if (!ascii(statement[start++]))
            return true;
    qsizetype end = start;
    while (end < statement.size() && ascii(statement[end]) &&
           (statement[end].isLetterOrNumber() || statement[end] == u'_'))
        ++end;
    if (end < statement.size() && !ascii(statement[end]))
        return true;
    const QStringView first = statement.sliced(start, end - start);
    return std::any_of(words.begin(), words.end(), [first](const char16_t* word) {
        return first.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    });
}

// Oracle's type names in a piece of DDL, outside quoted literals.
QString mapTypes(const QString& ddl) {
    static const QRegularExpression type =
        pattern(R"(\b(VARCHAR2|NVARCHAR2|NUMBER|DATE)\b(\s*\(([^)]*)\))?)");
    return replaceOutsideLiterals(ddl, type, [](const QRegularExpressionMatch& match) {
        const QString name = match.captured(1).toUpper();
        QString size = match.captured(3).simplified();
        if (name == QLatin1String("DATE"))
            // A date takes no size in Oracle either: left as written, it is refused alike.
            return match.hasCaptured(2) ? match.captured(0) : QStringLiteral("timestamp(0)");
        if (name == QLatin1String("NUMBER")) {
            size.replace(QLatin1String("*"), QLatin1String("38"));
            size.remove(u' ');
            return size.isEmpty() ? QStringLiteral("numeric")
                                  : QStringLiteral("numeric(%1)").arg(size);
        }
        size.remove(pattern(R"(\s+(CHAR|BYTE)$)"));
        return size.isEmpty() ? QStringLiteral("varchar")
                              : QStringLiteral("varchar(%1)").arg(size.trimmed());
    });
}

// Splits at the commas outside parentheses and quoted literals.
QStringList splitTopLevel(const QString& list) {
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        else if (!quoted && depth == 0 && c == u',') {
            parts.append(list.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    parts.append(list.mid(start).trimmed());
    return parts;
}

// Oracle updates through a join view, "UPDATE (SELECT <columns> FROM T a JOIN U b ON <join>
// WHERE <condition>) v SET v.x = <expression>, ...", become "UPDATE T a SET <base column> =
// <expression> FROM U b WHERE <join> AND (<condition>)": each of the view's columns goes back to
// the base column it names, and the table whose columns are set is the one updated.
struct JoinViewUpdate {
    QString rewritten;
    QString updatedAlias;
    QString otherTable;
    QString otherAlias;
    QString join;
};

std::optional<JoinViewUpdate> rewriteJoinViewUpdate(const QString& statement) {
    static const QRegularExpression shape = pattern(
        R"(^\s*update\s*\(\s*select\s+(.+?)\s+from\s+(\w+)\s+(\w+)\s+(?:inner\s+)?join\s+(\w+)\s+)"
        R"((\w+)\s+on\s+(.+?)\s+where\s+(.+)\)\s*(\w+)\s+set\s+(.+?)\s*$)");
    static const QRegularExpression column = pattern(R"(^(\w+)\.(\w+)(?:\s+as\s+(\w+))?$)");
    if (!mayStartWith(statement, {u"update"}))
        return std::nullopt;
    const auto m = shape.match(statement);
    if (!m.hasMatch())
        return std::nullopt;

    QHash<QString, std::pair<QString, QString>> base; // view column -> (table alias, column)
    for (const QString& item : splitTopLevel(m.captured(1))) {
        const auto c = column.match(item);
        if (!c.hasMatch())
            return std::nullopt;
        const QString name = c.captured(3).isEmpty() ? c.captured(2) : c.captured(3);
        base.insert(name.toUpper(), {c.captured(1), c.captured(2)});
    }
    const QString view = m.captured(8);
    const QRegularExpression viewColumn(QStringLiteral("\\b%1\\.(\\w+)\\b").arg(view),
                                        QRegularExpression::CaseInsensitiveOption);
    bool unknown = false;
    const auto toBase = [&](const QString& expression) {
        return replaceOutsideLiterals(
            expression, viewColumn, [&](const QRegularExpressionMatch& r) {
                const auto found = base.constFind(r.captured(1).toUpper());
                if (found == base.cend()) {
                    unknown = true;
                    return r.captured(0);
                }
                return found->first + u'.' + found->second;
            });
    };

    QString target;
    QStringList assignments;
    static const QRegularExpression assignment = pattern(R"(^(\w+)\.(\w+)\s*=\s*(.+)$)");
    for (const QString& item : splitTopLevel(m.captured(9))) {
        const auto a = assignment.match(item);
        if (!a.hasMatch() || a.captured(1).compare(view, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        const auto found = base.constFind(a.captured(2).toUpper());
        if (found == base.cend() || (!target.isEmpty() && found->first != target))
            return std::nullopt;
        target = found->first;
        assignments.append(found->second + QStringLiteral(" = ") + toBase(a.captured(3)));
    }
    const bool firstUpdated = target.compare(m.captured(3), Qt::CaseInsensitive) == 0;
    if (unknown || (!firstUpdated && target.compare(m.captured(5), Qt::CaseInsensitive) != 0))
        return std::nullopt;
    const int updatedAt = firstUpdated ? 2 : 4;
    const int otherAt = firstUpdated ? 4 : 2;
    const QString updated = m.captured(updatedAt) + u' ' + m.captured(updatedAt + 1);
    const QString other = m.captured(otherAt) + u' ' + m.captured(otherAt + 1);
    return JoinViewUpdate{QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4 AND (%5)")
                              .arg(updated, assignments.join(QStringLiteral(", ")), other,
                                   m.captured(6), m.captured(7).trimmed()),
                          m.captured(updatedAt + 1), m.captured(otherAt), m.captured(otherAt + 1),
                          m.captured(6)};
}

// The columns of the joined table that the join equates to the updated table's.
QStringList joinedColumns(const JoinViewUpdate& view) {
    static const QRegularExpression conjunction = pattern(R"(\s+and\s+)");
    static const QRegularExpression equality =
        pattern(R"(^\(?\s*(\w+)\.(\w+)\s*=\s*(\w+)\.(\w+)\s*\)?$)");
    QStringList columns;
    for (const QString& term : view.join.split(conjunction)) {
        const auto e = equality.match(term.trimmed());
        if (!e.hasMatch())
            continue;
        for (const int side : {1, 3}) {
            const int opposite = side == 1 ? 3 : 1;
            if (e.captured(side).compare(view.otherAlias, Qt::CaseInsensitive) == 0 &&
                e.captured(opposite).compare(view.updatedAlias, Qt::CaseInsensitive) == 0)
                columns.append(e.captured(side + 1).toUpper());
        }
    }
    return columns;
}

// Oracle updates through a join view only the table whose rows the view keeps one for one: the
// join must hold a whole primary or unique key of the other table.
void checkKeyPreserved(const QSqlDatabase& database, const JoinViewUpdate& view) {
    const QStringList columns = joinedColumns(view);
    QSqlQuery query(database);
    const QString statement =
        QStringLiteral(
            "select 1 from pg_index x join pg_class t on t.oid = x.indrelid where t.relnamespace "
            "= %1 and t.relname = lower('%2') and x.indisunique and x.indpred is null and not "
            "exists (select 1 from unnest(x.indkey::int2[]) k left join pg_attribute a on "
            "a.attrelid = t.oid and a.attnum = k where a.attname is null or upper(a.attname) <> "
            "all(string_to_array('%3', ',')))")
            .arg(QLatin1String(CurrentSchema), view.otherTable, columns.join(u','));
    if (!query.exec(statement))
        throw DatabaseError(DriverMessage(query.lastError()));
    if (!query.next())
        throw DatabaseError(QStringLiteral("ORA-01779: cannot modify a column which maps to a non "
                                           "key-preserved table"));
}

} // namespace

void InstallOracleEmulation(QSqlDatabase& database) {
    QSqlQuery query(database);
    run(query, QStringLiteral("select to_regprocedure('oracle_compat.emulation_version()') is "
                              "not null"));
    if (query.next() && query.value(0).toBool()) {
        run(query, QStringLiteral("select oracle_compat.emulation_version()"));
        if (query.next() && query.value(0).toInt() == EmulationVersion)
            return;
    }
    // Sessions starting together install one after the other.
    run(query, QStringLiteral("begin"));
    try {
        run(query, QStringLiteral("select pg_advisory_xact_lock(7311)"));
        for (const auto& statement : installStatements())
            run(query, statement);
        run(query, QStringLiteral("commit"));
    } catch (const DatabaseError& error) {
        query.exec(QStringLiteral("rollback"));
        // The schema's owner may not create it, as it may not create Oracle's dictionary.
        throw DatabaseError(QStringLiteral("A emulação do Oracle (esquema %1, versão %2) não está "
                                           "instalada nesta base de dados e este usuário não pode "
                                           "instalá-la; conecte-se uma vez como administrador "
                                           "para instalá-la: %3")
                                .arg(QLatin1String(OracleCompatSchema))
                                .arg(EmulationVersion)
                                .arg(error.message()));
    }
}

namespace {

// A stored procedure without parameters, "create [or replace] procedure P is|as <declarations>
// begin ... end [P];", as PL/pgSQL's: the body between dollar quotes, the declarations after
// DECLARE with PostgreSQL's type names, and "end" without the name, which PL/pgSQL would read as
// a label. PostgreSQL compiles the body as it creates it, and refuses one that does not compile;
// one without its closing ';', which Oracle would create INVALID, is left for it to refuse.
std::optional<QString> translateProcedure(const QString& statement) {
    static const QRegularExpression shape = pattern(
        R"(^\s*create\s+(or\s+replace\s+)?(?:(?:editionable|noneditionable)\s+)?procedure\s+)"
        R"(([a-z_][\w$#]*)\s+(?:is|as)\s+(.*?;)\s*$)");
    static const QRegularExpression namedEnd = pattern(R"(\bend\s+[a-z_][\w$#]*\s*;$)");
    static const QRegularExpression begin = pattern(R"(\bbegin\b)");
    const auto m = shape.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    QString body = m.captured(3);
    body.replace(namedEnd, QStringLiteral("end;"));
    const qsizetype at = body.indexOf(begin);
    if (at < 0)
        return std::nullopt;
    const QString declarations = body.left(at).trimmed();
    if (!declarations.isEmpty())
        body = QStringLiteral("declare ") + mapTypes(declarations) + u' ' + body.mid(at);
    return QStringLiteral("create %1procedure %2() language plpgsql as $oracle$%3$oracle$")
        .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("or replace "), m.captured(2),
             body);
}

// joinViewTried: the caller already knows the original is no update through a join view.
QString translate(const QString& original, bool joinViewTried) {
    QString statement = emptyTextAsNull(original);
    // Oracle's SEQ.NEXTVAL is a function call here.
    if (statement.contains(QLatin1String("nextval"), Qt::CaseInsensitive)) {
        static const QRegularExpression nextValue =
            pattern(R"(\b([a-z_][a-z_0-9$#]*)\s*\.\s*nextval\b)");
        statement.replace(nextValue, QStringLiteral("nextval('\\1')"));
    }
    // Every form rewritten below starts with one of these words; an insert or a select is spared
    // the patterns.
    if (!mayStartWith(statement, {u"rename", u"drop", u"alter", u"create", u"update"}))
        return statement;
    static const QRegularExpression rename = pattern(R"(^\s*rename\s+(\S+)\s+to\s+(\S+)\s*$)");
    static const QRegularExpression dropPurge = pattern(R"(^(\s*drop\s+table\s+\S+)\s+purge\s*$)");
    static const QRegularExpression modify =
        pattern(R"(^\s*alter\s+table\s+(\S+)\s+modify\s+(\S+)\s+(.+?)\s*$)");
    static const QRegularExpression createSequence = pattern(R"(^\s*create\s+sequence\s)");
    static const QRegularExpression sequenceOptions = pattern(R"(\s(nocache|order)\b)");
    static const QRegularExpression tableDdl =
        pattern(R"(^\s*(create\s+table\s|alter\s+table\s+\S+\s+add\s))");

    if (const auto m = rename.match(statement); m.hasMatch())
        // ALTER TABLE renames sequences too, as Oracle's RENAME does.
        return QStringLiteral("alter table %1 rename to %2").arg(m.captured(1), m.captured(2));
    if (const auto m = dropPurge.match(statement); m.hasMatch())
        return m.captured(1);
    if (const auto m = modify.match(statement); m.hasMatch()) {
        const QString type = mapTypes(m.captured(3));
        return QStringLiteral("alter table %1 alter column %2 type %3 using %2::text::%3")
            .arg(m.captured(1), m.captured(2), type);
    }
    if (createSequence.match(statement).hasMatch())
        return QString(statement).remove(sequenceOptions);
    if (auto procedure = translateProcedure(statement))
        return *std::move(procedure);
    if (tableDdl.match(statement).hasMatch())
        return mapTypes(statement);
    // Unchanged, it is the statement the caller tried.
    if (joinViewTried && statement == original)
        return statement;
    if (const auto joined = rewriteJoinViewUpdate(statement))
        return joined->rewritten;
    return statement;
}

} // namespace

QString TranslateForPostgres(const QString& statement) {
    return translate(statement, false);
}

namespace {

// A stored program's text is PL/SQL, whose last statement ends in ';'; a view's is SQL.
bool storedProgram(const QString& statement) {
    const auto object = CompiledObjectOf(statement);
    return object && object->type != QLatin1String("VIEW");
}

} // namespace

QString OracleRefusal(const QString& statement) {
    static const QRegularExpression block = pattern(R"(^\s*(begin|declare)\b)");
    static const QRegularExpression blockEnd = pattern(R"(\bend(\s+\w+)?\s*;\s*$)");
    static const QRegularExpression bind = pattern(R"((?<![:\w]):[a-z_]\w*)");
    const QString code = codeOf(statement);
    if (QStringView(code).trimmed().isEmpty())
        return QStringLiteral("ORA-00900: invalid SQL statement");
    if (mayStartWith(code, {u"begin", u"declare"}) && block.match(code).hasMatch()) {
        if (!blockEnd.match(code).hasMatch())
            return QStringLiteral("PLS-00103: Encountered the end of input: a PL/SQL block ends "
                                  "in \"end;\"");
    } else if (QStringView(code).trimmed().endsWith(u';') && !storedProgram(statement)) {
        return QStringLiteral("ORA-00911: invalid character (a ';' ends no SQL statement)");
    }
    if (!code.contains(u':'))
        return {};
    if (const auto m = bind.match(code); m.hasMatch())
        return QStringLiteral("ORA-01008: not all variables bound (%1)").arg(m.captured(0));
    return {};
}

QString PrepareForPostgres(const QSqlDatabase& database, const QString& statement) {
    if (const QString refusal = OracleRefusal(statement); !refusal.isEmpty())
        throw DatabaseError(refusal);
    if (const auto joined = rewriteJoinViewUpdate(statement)) {
        checkKeyPreserved(database, *joined);
        return emptyTextAsNull(joined->rewritten);
    }
    return translate(statement, true);
}

} // namespace platform::db
