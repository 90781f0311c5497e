// Reads back the baseline TIFF files the report export writes (PackBits, one strip), to
// check them where the TIFF image plugin is not installed.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace letiff {

// Fields may be partly filled when reading stops early, so check valido first. fotometria starts
// at -1 because 0 is a real value for that tag.
struct Tiff {
    int largura = 0, altura = 0, bits = 0, amostras = 0, compressao = 0, fotometria = -1;
    QByteArray dados;   // unpacked
    bool valido = false;
};

// Walks the first directory for the tags it needs, then unpacks the strip they point to.
inline Tiff leTiff(const QString& caminho)
{
    Tiff t;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QByteArray b = f.readAll();
    // Only little-endian files ("II") are read.
    if (b.size() < 8 || !b.startsWith("II*"))
        return t;
    auto u16 = [&](int p) { return qFromLittleEndian<quint16>(b.constData() + p); };
    auto u32 = [&](int p) { return qFromLittleEndian<quint32>(b.constData() + p); };
    const quint32 ifd = u32(4);
    const int n = u16(ifd);
    quint32 offset = 0, bytes = 0;
    for (int i = 0; i < n; ++i) {
        const int e = ifd + 2 + i * 12;
        const quint16 tag = u16(e), tipo = u16(e + 2);
        const quint32 cont = u32(e + 4);
        // A single 16-bit value occupies just the first two bytes of the four-byte field.
        const quint32 valor = tipo == 3 && cont == 1 ? u16(e + 8) : u32(e + 8);
        switch (tag) {
        case 256: t.largura = valor; break;
        case 257: t.altura = valor; break;
        // Three 16-bit values do not fit in the field, which then holds their offset; the first
        // stands for all.
        case 258: t.bits = cont == 1 ? valor : u16(valor); break;
        case 259: t.compressao = valor; break;
        case 262: t.fotometria = valor; break;
        case 273: offset = valor; break;
        case 277: t.amostras = valor; break;
        case 279: bytes = valor; break;
        default: break;
        }
    }
    if (offset + bytes > quint32(b.size()))
        return t;
    const QByteArray pack = b.mid(offset, bytes);
    for (int i = 0; i < pack.size();) {
        // PackBits control byte: 2 copies the next 3 bytes, -3 repeats the next byte 4 times, -128
        // does nothing.
        const int c = static_cast<signed char>(pack[i++]);
        if (c >= 0) {
            t.dados += pack.mid(i, c + 1);
            i += c + 1;
        } else if (c != -128) {
            t.dados += QByteArray(1 - c, pack[i++]);
        }
    }
    // Three samples take a byte each; otherwise pixels are single bits, so a width of 10 needs 2
    // bytes.
    const int linha = t.amostras == 3 ? t.largura * 3 : (t.largura + 7) / 8;
    t.valido = t.compressao == 32773 && t.dados.size() == linha * t.altura;
    return t;
}

} // namespace letiff
