// The main window as the windows under test see it: a work area that takes windows in (a child
// closed is deleted), a navigation panel shown or not, and the windows the program has by name.
#pragma once

#include "windows/Interfaces.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

namespace testejanelas {

class PrincipalFalsa : public QMainWindow, public Janelas::Principal {
public:
    PrincipalFalsa()
    {
        area = new QMdiArea(this);
        setCentralWidget(area);
        resize(1100, 800);
    }
    bool navegadorVisivel() const override { return navegador; }
    void acolhe(QWidget* janela) override
    {
        QMdiSubWindow* s = area->addSubWindow(janela);
        s->setAttribute(Qt::WA_DeleteOnClose);
        s->show();
    }
    bool temJanela(const QString& nome) const override { return janelas.value(nome) != nullptr; }
    QWidget* abreJanela(const QString& nome) override
    {
        pedidas << nome;
        return janelas.value(nome);
    }

    QMdiArea* area = nullptr;
    bool navegador = true;
    QHash<QString, QWidget*> janelas;   // the windows "the program has", by name
    QStringList pedidas;                // the names abreJanela was asked for, in order
};

} // namespace testejanelas
