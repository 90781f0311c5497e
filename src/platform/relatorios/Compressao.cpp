/*
 * Compresses buffers one after another through a single zlib state, reset before each use, and
 * falls back to Qt's one-call compression when that state cannot be used.
 */
#include "platform/relatorios/Compressao.h"

#include <zlib.h>

namespace Relatorios {

struct Compressor::Estado {
    z_stream z{};
    bool pronto = false;
};

Compressor::Compressor() : d(std::make_unique<Estado>())
{
    d->pronto = deflateInit(&d->z, Z_BEST_SPEED) == Z_OK;
}

Compressor::~Compressor()
{
    if (d->pronto)
        deflateEnd(&d->z);
}

QByteArray Compressor::comprime(const QByteArray& dados, int reserva)
{
    if (!d->pronto || deflateReset(&d->z) != Z_OK) {
        // zlib without memory: the one-call form (which fails in the same way, visibly).
        const QByteArray c = qCompress(dados, 1);
        // qCompress puts a four-byte length before the zlib stream; it is dropped so that both
        // paths give the same layout.
        return QByteArray(reserva, '\0') + c.mid(4);
    }
    z_stream& z = d->z;
    // deflateBound gives the worst-case size, so one deflate call can finish the stream.
    QByteArray r(reserva + qsizetype(deflateBound(&z, uLong(dados.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(r.data() + reserva);
    z.avail_out = uInt(r.size() - reserva);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        const QByteArray c = qCompress(dados, 1);
        return QByteArray(reserva, '\0') + c.mid(4);
    }
    // With reserva 10 and 200 bytes written, 210 remain; the caller must fill the first 10, left
    // uninitialised here.
    r.resize(reserva + qsizetype(z.total_out));
    return r;
}

} // namespace Relatorios
