// The lower layer. With CHAMADA_ACIMA it calls the upper layer through a declaration written by
// hand, the way a call up a layer slips past the include check.
int valorCima();

int valorBaixo()
{
#ifdef CHAMADA_ACIMA
    return valorCima() + 1;
#else
    return 1;
#endif
}
