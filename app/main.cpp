// The game's entry. The application object and its services join as the
// engine grows; for now the program starts and ends cleanly.
int main()
{
    return 0;
}
