#include "shared/Criptografa.h"

#include "platform/Exception.h"
#include "shared/Vindara.h"

#include <algorithm>

const QString Chave = QStringLiteral("Bexolta");

namespace {

constexpr int Deslocamento_Inicial = 77;

int Digito_Hex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// A pair is read as "$" followed by its characters, and the error names it that way; the last pair
// of a text may be cut short to one character, or to none.
int Le_Par(const QString& par) {
    const auto invalido = [&par] {
        return platform::ConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(u'$' + par));
    };
    if (par.isEmpty())
        throw invalido();
    int valor = 0;
    for (QChar c : par) {
        const int digito = Digito_Hex(c);
        if (digito < 0)
            throw invalido();
        valor = valor * 16 + digito;
    }
    return valor;
}

QString Escreve_Par(int valor) {
    return QString::number(valor, 16).toUpper().rightJustified(2, u'0');
}

bool Acima_De_255(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() > 255; });
}

// Every key character is used in turn, starting again from the first after the last.
class Passo_Chave {
public:
    explicit Passo_Chave(const QString& chave) : chave_(chave) {}
    int Proximo() {
        k_ = k_ < chave_.size() ? k_ + 1 : 1;
        return chave_.at(k_ - 1).unicode();
    }

private:
    const QString& chave_;
    qsizetype k_ = 0;
};

QString Cifra(const QString& texto, const QString& chave) {
    Passo_Chave passo(chave);
    int deslocamento = Deslocamento_Inicial;
    QString resultado = Escreve_Par(deslocamento);
    for (QChar c : texto) {
        const int valor = ((c.unicode() + deslocamento) % 255) ^ passo.Proximo();
        resultado += Escreve_Par(valor);
        deslocamento = valor;
    }
    return resultado;
}

QString Decifra(const QString& texto, const QString& chave) {
    Passo_Chave passo(chave);
    int deslocamento = Le_Par(texto.mid(0, 2));
    QString resultado;
    qsizetype p = 3;
    // The first pair is always read, even past the end of the text; an odd last digit never is.
    do {
        const int par = Le_Par(texto.mid(p - 1, 2));
        int codigo = par ^ passo.Proximo();
        codigo = codigo <= deslocamento ? codigo + 255 - deslocamento : codigo - deslocamento;
        resultado += QChar(static_cast<char16_t>(codigo));
        deslocamento = par;
        p += 2;
    } while (p < texto.size());
    return resultado;
}

} // namespace

QString Criptografa(const QString& acao, const QString& texto, const QString& chave) {
    const bool cifra = acao == u"C";
    if ((!cifra && acao != u"D") || Tira_Espacos(texto).isEmpty())
        return {};
    // Codes above 255 would not come back as themselves, and an empty key has none: refused.
    if (chave.isEmpty() || Acima_De_255(chave) || (cifra && Acima_De_255(texto)))
        throw platform::Exception(QStringLiteral("Parâmetro - Criptografa: '%1'").arg(Msg_Par_Inv));
    return cifra ? Cifra(texto, chave) : Decifra(texto, chave);
}

QString Tira_Espacos(const QString& texto) {
    QString resultado = texto;
    resultado.remove(u' ');
    return resultado;
}
