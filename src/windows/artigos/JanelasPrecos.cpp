/*
 * Shared helpers for the price dialogs: the current user, the failure message, and a callback that
 * shows a running operation's progress in a bar.
 */
#include "windows/artigos/JanelasPrecos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <memory>

namespace JanelasPrecos {

OperacoesPrecos::Utilizador utilizadorActual()
{
    const auto& c = ModMain::ctx();
    return {c.iCodUtil, c.sPerfilUtil};
}

void mostraFalha(const OperacoesPrecos::Desfecho& d)
{
    Prompt::mostraFalha(d, {OperacoesPrecos::textoFalha(d), QStringLiteral("Erro "), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
}

OperacoesPrecos::Progresso progressoEm(QProgressBar* barra)
{
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    // The guarded pointer turns null if the bar is deleted, and the callback then does nothing.
    QPointer<QProgressBar> b(barra);
    return [b, relogio](qint64 feitas, qint64 total) {
        if (!b)
            return;
        const bool fim = feitas >= total;
        // The first and last reports always pass; others are dropped within 100 ms of the last one
        // shown.
        if (!fim && feitas != 0 && relogio->elapsed() < 100)
            return;
        relogio->restart();
        // The bar counts in thousandths, whatever the number of rows.
        b->setRange(0, 1000);
        // 250 of 2000 rows gives 125; a total of 0 shows a full bar and avoids the division.
        b->setValue(total <= 0 ? 1000 : static_cast<int>(feitas * 1000 / total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace JanelasPrecos
