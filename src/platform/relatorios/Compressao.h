// zlib at its fastest level with its state kept between calls: the pages of a report (in the
// spool and in the PDF) are compressed one at a time, and setting zlib up afresh for each one
// costs as much as compressing it.
#pragma once

#include <QByteArray>
#include <memory>

namespace Relatorios {

class Compressor {
public:
    // comprime false: the bytes stored in the stream as they are (zlib's level 0), which the same
    // inflate reads back: a temporary file's pages at a fraction of the fastest level's time.
    explicit Compressor(bool comprime = true);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The bytes as one zlib stream, after `reserva` bytes left for the caller at the front.
    QByteArray comprime(const QByteArray& dados, int reserva = 0);
    // As qCompress writes them (the length in front), for qUncompress to read.
    QByteArray comprimeQt(const QByteArray& dados);

private:
    struct Estado;
    std::unique_ptr<Estado> d;
};

} // namespace Relatorios
