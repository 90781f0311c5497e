// An object interface over zip archives (libzip): CZip writes an archive from a list of file
// specifications, CUnZip lists one and unpacks the entries chosen. Neither shows anything:
// progress, password questions, overwrite questions and cancel points come out as signals
// (connect them directly: their answers come back through the pointers), and every failure is
// a result with its text in erro().
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CZip : public QObject {
    Q_OBJECT
public:
    explicit CZip(QObject* parent = nullptr);

    // The most file specifications one call takes.
    static constexpr int kMaxEspecificacoes = 1022;

    QString ZipFile() const { return m_zipFile; }
    void setZipFile(const QString& s) { m_zipFile = s; }
    // Folder that relative specifications and entry names start from (blank: the current one).
    QString BasePath() const { return m_basePath; }
    void setBasePath(const QString& s) { m_basePath = s; }
    bool Encrpyt() const { return m_encrypt; }
    void Encrypt(bool b) { m_encrypt = b; }
    bool IncludeSystemAndHiddenFiles() const { return m_ocultos; }
    void setIncludeSystemAndHiddenFiles(bool b) { m_ocultos = b; }
    bool StoreVolumeLabel() const { return m_volume; }
    void setStoreVolumeLabel(bool b) { m_volume = b; }
    bool StoreDirectories() const { return m_pastas; }
    void setStoreDirectories(bool b) { m_pastas = b; }
    bool StoreFolderNames() const { return m_nomesPastas; }
    void setStoreFolderNames(bool b) { m_nomesPastas = b; }
    bool RecurseSubDirs() const { return m_recursivo; }
    void setRecurseSubDirs(bool b) { m_recursivo = b; }
    bool UpdateOnlyIfNewer() const { return m_soMaisNovos; }
    void setUpdateOnlyIfNewer(bool b) { m_soMaisNovos = b; }
    bool FreshenFiles() const { return m_refresca; }
    void setFreshenFiles(bool b) { m_refresca = b; }
    // 0 verbose, 1 quiet, 2 normal; any other value leaves the level as it was.
    int MessageLevel() const { return m_nivel; }
    void setMessageLevel(int n);
    bool convertCRLFToLF() const { return m_crlfParaLf; }
    void setConvertCRLFToLF(bool b) { m_crlfParaLf = b; }
    bool convertLFToCRLF() const { return m_lfParaCrlf; }
    void setConvertLFToCRLF(bool b) { m_lfParaCrlf = b; }
    bool AllowAppend() const { return m_acrescenta; }
    void setAllowAppend(bool b) { m_acrescenta = b; }

    void ClearFileSpecs() { m_padroes.clear(); }
    void AddFileSpec(const QString& s) { m_padroes << s; }
    int FileSpecCount() const { return static_cast<int>(m_padroes.size()); }
    // 1-based; empty outside 1 to FileSpecCount.
    QString FileSpec(int nIndex) const;

    // Adds the files of the specifications to ZipFile (made when missing; an entry of the same
    // name is replaced). The archive is written whole or left as it was. 0 on success; the
    // failure's text in erro() otherwise.
    int Zip();
    // Removes the entries the specifications name (entry names or patterns) from ZipFile.
    int Delete();

    QString erro() const { return m_erro; }
    // Entry names written or removed by the last call, in order.
    QStringList entradas() const { return m_entradas; }

    enum Codigo { Ok = 0, ErroIndice = 9, ErroFicheiro = 11, ErroArquivo = 12, Cancelado = 13, SemPassword = 14 };

signals:
    // Before each file: setting *bCancel stops the call and leaves the archive as it was.
    void Cancel(const QString& sMsg, bool* bCancel);
    // Once per call, when entries are to be encrypted; no answer (or *bCancel) refuses the call.
    void PasswordRequest(QString* sPassword, bool* bCancel);
    void Progress(qint32 lCount, const QString& sMsg);

private:
    int corre(bool apagar);

    QString m_zipFile, m_basePath, m_erro;
    bool m_encrypt = false, m_ocultos = false, m_volume = false, m_pastas = false, m_nomesPastas = false,
         m_recursivo = false, m_soMaisNovos = false, m_refresca = false, m_crlfParaLf = false,
         m_lfParaCrlf = false, m_acrescenta = false;
    int m_nivel = 2;
    QStringList m_padroes, m_entradas;
};

class CUnZip : public QObject {
    Q_OBJECT
public:
    explicit CUnZip(QObject* parent = nullptr);

    // Answers to OverwritePrompt (the response starts at Nao).
    enum Resposta { Nao = 100, Sim = 102, Todos = 103, Nenhum = 104 };

    bool ExtractOnlyNewer() const { return m_soMaisNovos; }
    void setExtractOnlyNewer(bool b) { m_soMaisNovos = b; }
    bool SpaceToUnderScore() const { return m_espacos; }
    void setSpaceToUnderScore(bool b) { m_espacos = b; }
    bool PromptToOverwrite() const { return m_pergunta; }
    void setPromptToOverwrite(bool b) { m_pergunta = b; }
    int MessageLevel() const { return m_nivel; }
    void setMessageLevel(int n) { m_nivel = n; }
    bool TestZip() const { return m_testa; }
    void setTestZip(bool b) { m_testa = b; }
    bool UseFolderNames() const { return m_usaPastas; }
    void setUseFolderNames(bool b) { m_usaPastas = b; }
    bool OverwriteExisting() const { return m_sobrepoe; }
    void setOverwriteExisting(bool b) { m_sobrepoe = b; }
    bool convertCRToCRLF() const { return m_crlf; }
    void setConvertCRToCRLF(bool b) { m_crlf = b; }
    bool CaseSensitiveFileNames() const { return m_maiusculas; }
    void setCaseSensitiveFileNames(bool b) { m_maiusculas = b; }
    // Bound on the bytes one Unzip may write (negative: none); an archive past it is refused.
    qint64 limiteBytes() const { return m_limite; }
    void setLimiteBytes(qint64 n) { m_limite = n; }

    // Entry list, 1-based; an index outside 1 to FileCount answers empty, 0 or false.
    int FileCount() const { return static_cast<int>(m_lista.size()); }
    QString Filename(int i) const;
    QString FileDirectory(int i) const;      // "\" separators, no trailing one; empty at the root
    qint64 FileSize(int i) const;            // unpacked size
    qint64 FilePackedSize(int i) const;      // size inside the archive
    int FileCompressionRatio(int i) const;   // percent saved
    QDateTime FileDate(int i) const;         // to the minute
    quint32 FileCRC(int i) const;
    QString FileCompressionMethod(int i) const;
    bool FileEncrypted(int i) const;
    bool FileSelected(int i) const;
    bool setFileSelected(int i, bool b);

    // Appends the archive's entries (folders left out) to the list, each selected. False with
    // erro() when the archive cannot be read.
    bool Directory();
    // Unpacks the selected entries (all of them when every entry or none is selected) into
    // UnzipFolder. Every entry name of the archive is checked first: one that would land outside
    // the folder refuses the whole archive, with nothing written. True on success.
    bool Unzip();

    QString UnzipFolder() const { return m_pasta; }
    void setUnzipFolder(const QString& s) { m_pasta = s; }
    QString ZipFile() const { return m_zipFile; }
    // Empties the entry list.
    void setZipFile(const QString& s);

    // The zip library's version.
    void GetVersion(int* lMajor, int* lMinor, int* lRevision, QDateTime* dDate, QString* sExtraInfo) const;

    QString erro() const { return m_erro; }
    // Files written by the last Unzip (paths inside UnzipFolder, "/" separators).
    QStringList extraidos() const { return m_extraidos; }

signals:
    void Cancel(const QString& sMsg, bool* bCancel);
    void OverwritePrompt(const QString& sFile, int* eResponse);
    void PasswordRequest(QString* sPassword, bool* bCancel);
    void Progress(qint32 lCount, const QString& sMsg);

private:
    struct Entrada {
        QString nome, pasta, metodo, original;
        qint64 tamanho = 0, comprimido = 0;
        int razao = 0;
        QDateTime data;
        quint32 crc = 0;
        bool cifrado = false, seleccionado = true;
        qint64 indice = -1;
    };
    const Entrada* entrada(int i) const;

    QString m_zipFile, m_pasta, m_erro;
    bool m_soMaisNovos = false, m_espacos = false, m_pergunta = false, m_testa = false, m_usaPastas = false,
         m_sobrepoe = false, m_crlf = false, m_maiusculas = false;
    int m_nivel = 0;
    qint64 m_limite = -1;
    QList<Entrada> m_lista;
    QStringList m_extraidos;
};
