/*
 * Turns stored fields into numbers, texts, codes and dates, giving 0, an empty text or an invalid
 * date instead of an error. Numbers and codes are left to Dinheiro, so its parsing rules hold here
 * too; dates are parsed here, from raw bytes or from a QVariant.
 */
#include "base/Campos.h"

#include "base/Dinheiro.h"

#include <charconv>
#include <cmath>

namespace Campos {

double valorNumerico(const QVariant& v)
{
    return Dinheiro::valorGuardado(v);
}

double valorNumericoDeBytes(QByteArrayView texto)
{
    return Dinheiro::valorGuardadoDeBytes(texto);
}

QString textoDeCampo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

qint64 codigoDeCampo(const QVariant& v)
{
    return Dinheiro::inteiroGuardado(v).value_or(0);
}

QDate dataDeBytes(QByteArrayView texto)
{
    const char* t = texto.data();
    // The length is tested first, so t[4] and t[7] are read only when they exist.
    if (texto.size() < 10 || t[4] != '-' || t[7] != '-')
        return {};
    int partes[3] = {0, 0, 0};
    const int inicio[3] = {0, 5, 8};
    const int tamanho[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < tamanho[p]; ++i) {
            const char c = t[inicio[p] + i];
            if (c < '0' || c > '9')
                return {};
            partes[p] = partes[p] * 10 + (c - '0');
        }
    // QDate refuses impossible parts: "2024-13-05" passes the digit checks but gives an invalid
    // date.
    return QDate(partes[0], partes[1], partes[2]);
}

QDate dataDeCampo(const QVariant& v)
{
    return dataHoraDeCampo(v).date();
}

QDateTime dataHoraDeCampo(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: return v.toDateTime();
    default: break;
    }
    // SQLite's ISO text: "2024-03-05", "2024-03-05 10:30:00" or "2024-03-05T10:30:00".
    const QString t = v.toString().trimmed();
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        return {};
    QTime h(0, 0);
    // Sixteen characters is the shortest text with hours and minutes: "2024-03-05 10:30" gives
    // "10:30". An unreadable time leaves midnight, keeping the date.
    if (t.size() >= 16) {
        const QTime lida = QTime::fromString(t.mid(11, 8).trimmed(), Qt::ISODate);
        if (lida.isValid())
            h = lida;
    }
    return QDateTime(d, h);
}

} // namespace Campos
