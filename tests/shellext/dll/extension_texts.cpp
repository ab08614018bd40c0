#include "extension_texts.h"

const std::vector<ExtensionTexts>& ExtensionLanguages() {
    static const std::vector<ExtensionTexts> languages = {
        {1029, "ZEVORAN For&mátování SD karty", "Formátovaní pametové SD karty."},
        {1030, "ZEVORAN For&matering af SD-hukommelseskort", "Formater SD-hukommelseskort."},
        {1031, "ZEVORAN SD-Speicherkarten-For&matierung", "SD-Speicherkarte formatieren."},
        {1032, "&Διαμόρφωση κάρτας μνήμης SD της ZEVORAN", "Διαμόρφωση μιας κάρτας μνήμης SD."},
        {1033, "ZEVORAN SD Memory Card For&mat", "Format SD Memory Card."},
        {1035, "ZEVORAN SD Memory Card For&mat", "SD-muistikortin alustaminen"},
        {1036, "For&mater la carte mémoire SD ZEVORAN", "Formater la carte mémoire SD."},
        {1038, "ZEVORAN SD Memory Card For&mat", "SD memóriakártya formázása."},
        {1040, "ZEVORAN SD Memory Card For&mat", "Formattazione scheda di memoria SD."},
        {1041, "ゼボランSDメモリカードフォーマット(&M)", "SDメモリカードのフォーマットをします。"},
        {1043, "ZEVORAN SD-geheugenkaart for&matteren", "SD-geheugenkaart formatteren"},
        {1044, "ZEVORAN SD-&minnekortformaterer", "Formaterer SD-minnekort."},
        {1045, "ZEVORAN SD Memory Card For&mat", "Format SD Memory Card."},
        {1049, "Утилита ZEVORAN SD Memory Card For&mat", "Форматирование платы памяти типа SD Card."},
        {1051, "For&mátovanie pamäťovej karty SD ZEVORAN", "Formátovať pamäťovú kartu SD"},
        {1053, "ZEVORAN SD Memory Card For&mat", "Format SD Memory Card."},
        {1055, "ZEVORAN SD Bellek Kartini Biç&imlendirme Yazilimi", "SD Bellek Kartini Biçimlendir."},
        {2070, "For&matar Placa de Memória SD ZEVORAN", "Formata a placa de memória SD."},
        {3082, "Form&ato de tarjeta de memoria SD de ZEVORAN", "Formatear tarjeta de memoria SD."},
    };
    return languages;
}

const ExtensionTexts* FindExtensionTexts(std::uint16_t language) {
    for (const ExtensionTexts& texts : ExtensionLanguages()) {
        if (texts.language == language)
            return &texts;
    }
    return nullptr;
}
