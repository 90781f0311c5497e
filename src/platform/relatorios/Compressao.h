// zlib at its fastest level with its state kept between calls: the pages of a report's PDF are
// compressed one at a time, and setting zlib up afresh for each one costs as much as compressing
// it.
#pragma once

#include <QByteArray>
#include <memory>

namespace Relatorios {

class Compressor {
public:
    Compressor();
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The bytes as one zlib stream, after `reserva` bytes left for the caller at the front.
    QByteArray comprime(const QByteArray& dados, int reserva = 0);

private:
    struct Estado;
    std::unique_ptr<Estado> d;
};

} // namespace Relatorios
