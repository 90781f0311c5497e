// The upper layer, which may call the lower one.
int valorBaixo();

int valorCima()
{
    return valorBaixo() + 1;
}
