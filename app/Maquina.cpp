/*
 * Recognises a support machine by comparing drive C:'s volume serial against the built-in
 * semicolon-separated list. The reader is injectable so tests can supply serials, and a missing or
 * throwing read gives an empty serial, which never counts as a match.
 */
#include "app/Maquina.h"

#include "app/Seriais_Suporte.h"
#include "base/Estado_Inicio.h"
#include "platform/os/System.h"

QStringList Seriais_Suporte() {
    return QString::fromLatin1(SERIAIS_SUPORTE).split(u';');
}

QString Serial_Volume(const QString& drive, const Leitor_Serial& leitor) {
    try {
        const auto serial = leitor(drive + QStringLiteral(":\\"));
        if (!serial)
            return {};
        // Zero-padded to eight digits and upper-cased, so 0x1A2B3C becomes "001A2B3C" and compares
        // with the list case-sensitively.
        return QStringLiteral("%1").arg(*serial, 8, 16, QLatin1Char('0')).toUpper();
    } catch (...) {
        return {};
    }
}

QString Serial_Volume(const QString& drive) {
    return Serial_Volume(drive, platform::os::VolumeSerialNumber);
}

bool Identifica_Maquina(const Leitor_Serial& leitor) {
    const QStringList seriais = Seriais_Suporte();
    const QString serial = Serial_Volume(QStringLiteral("C"), leitor);
    const bool suporte = !serial.isEmpty() && seriais.contains(serial, Qt::CaseSensitive);
    if (suporte)
        Nme_Usu = QStringLiteral("SUPORTE");
    Maq_Sup = suporte;
    return Maq_Sup;
}

bool Identifica_Maquina() {
    return Identifica_Maquina(platform::os::VolumeSerialNumber);
}
