#include "program_languages.h"

#include <cstdlib>
#include <string>

// The LANGIDs are the ones the loader files the resources under; the texts
// are data the dialog shows as they are, blanks included.
const std::vector<ProgramLanguage>& ProgramLanguages() {
    static const std::vector<ProgramLanguage> languages = {
        {1029, "cs_CZ", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Jednotka", "Kapacita:", "%4.1fMB", "Volby formátování", "&Rychlé formátování",
          "Ú&plné formátování", "&Spustit", "&Zavřít", "&Nápoveda"}},
        {1030, "da_DK", 218, 156, "MS Sans Serif", 8, 272, "OK",
         {"Drev", "Kapacitet:", "%4.1fMB", "Formateringsfunktion", "L&ynformatering",
          "&Fuld formatering", "&Start", "&Luk", "&Hjælp"}},
        {1031, "de_DE", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Laufwerk", "Kapazität:", "%4.1fMB", "Formatierungsoptionen", "Schnell&formatierung",
          "&Vollständige Formatierung", "&Start", "S&chließen", "&Hilfe"}},
        {1032, "el_GR", 218, 156, "MS Sans Serif", 8, 271, "ΟΚ",
         {"Μονάδα", "Χωρητικότητα:", "%4.1fMB", "Τρόπος διαμόρφωσης", "&Γρήγορη διαμόρφωση",
          "&Πλήρης διαμόρφωση", "Έναρ&ξη", "&Κλείσιμο", "&Βοήθεια"}},
        {1033, "en_US", 218, 156, "MS Sans Serif", 8, 280, "OK",
         {"Drive", "Capacity:", "%4.1fMB", "Format Option", "&Quick Format",
          "&Full Format", "&Start", "&Close", "&Help"}},
        {1035, "fi_FI", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Asema", "Kapasiteetti:", "%4.1fMB", "Alustusvaihtoehto:", "&Pika-alustus",
          "&Täysi alustus", "&Aloita", "&Sulje", "&Ohje"}},
        {1036, "fr_FR", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Lecteur", "Capacité :", "%4.1f Mo", "Option de formatage", "&Formatage rapide",
          "&Formatage complet", "&Commencer", "Fe&rmer", "&Aide"}},
        {1038, "hu_HU", 218, 156, "MS Sans Serif", 8, 254, "OK",
         {"Meghajtó", "Kapacitás:", "%4.1f MB", "Formázási opciók", "&Gyorsformázás",
          "&Teljes formázás", "&Indítás", "&Bezárás", "&Súgó"}},
        {1040, "it_IT", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Unità", "Capacità:", "%4.1fMB", "Tipo di formattazione", "&Rapida",
          "&Completa", "&Avvio", "&Chiudi", "&?"}},
        {1041, "ja_JP", 209, 165, "ＭＳ Ｐゴシック", 9, 0, nullptr,
         {"ドライブ", "容量:", "%4.1fMB", "フォーマットオプション", "簡易フォーマット(&Q)",
          "完全フォーマット(&F)", "スタート(&S)", "終了(&C)", "ヘルプ(&H)"}},
        {1042, "ko_KR", 209, 165, "MS Sans Serif", 8, 0, nullptr,
         {"드라이브", "용량:", "%4.1fMB", "포맷 옵션", "빠른 포맷(&Q)",
          "완전 포맷(&F)", "시작(&S)", "종료(&C)", "도움말(&H)"}},
        {1043, "nl_NL", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Station", "Capaciteit:", "%4.1fMB", "Opties voor formatteren", "Sn&elformatteren",
          "&Volledig formatteren", "&Starten", "Sl&uiten", "&Help"}},
        {1044, "nb_NO", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Stasjon", "Kapasitet:", "%4.1fMB", "Formateringsalternativer", "H&urtigformatering",
          "&Full formatering", "&Start", "&Lukk", "&Hjelp"}},
        {1045, "pl_PL", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Napęd", "Pojemność:", "%4.1fMB", "Opcje formatowania", "&Szybkie formatowanie",
          "&Pełne formatowanie", "&Rozpocznij", "&Zamknij", "&Pomoc"}},
        {1049, "ru_RU", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Накопитель", "Емкость:", "%4.1fМб", "Варианты форматирования", "&Быстрое форматирование",
          "&Полное форматирование", "П&уск", "&Выход", "&Справка"}},
        {1051, "sk_SK", 218, 156, "Arial", 8, 280, "OK",
         {"Jednotka", "Kapacita:", "%4.1fMB", "Možnosť formátovania", "&Rýchle formátovanie",
          "&Kompletné formátovanie", "&Spustiť", "&Zatvoriť", "&Nápoveda"}},
        {1053, "sv_SE", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Enhet", "Kapacitet:", "%4.1fMB", "Formateringsalternativ", "&Snabbformatering",
          "&Fullständig formatering", "&Starta", "&Stäng", "&Hjälp"}},
        {1055, "tr_TR", 238, 156, "MS Sans Serif", 8, 257, "Tamam",
         {"Sürücü", "Kapasite:", "%4.1fMB", "Biçimlendirme Seçenegi", "&Hizli Biçimlendir",
          "&Tam Biçimlendirme", "&Baslat", "&Kapat", "&Yardim"}},
        {2052, "zh_CN", 209, 165, "MS Sans Serif", 8, 0, nullptr,
         {"驱动器", "容量:", "%4.1fMB", "格式化选项", "简易格式化(&Q)",
          "完全格式化(&F)", "开始(&S)", "关闭(&C)", "帮助(&H)"}},
        {2070, "pt_PT", 218, 156, "MS Sans Serif", 8, 257, "OK",
         {"Unidade", "Capacidade:", "%4.1fMB", "Opção de formatação", "Formatação &rápida ",
          "Formatação &completa ", "&Iniciar", "&Fechar", "&Ajuda"}},
        {3082, "es_ES", 225, 156, "MS Sans Serif", 8, 257, "Aceptar",
         {"Unidad", "Capacidad:", "%4.1fMB", "Opción de formato", "Formato &rápido",
          "Formato &completo", "&Iniciar", "&Cerrar", "Ay&uda"}},
    };
    return languages;
}

const ProgramLanguage* FindProgramLanguage(std::uint16_t language) {
    for (const ProgramLanguage& entry : ProgramLanguages()) {
        if (entry.language == language)
            return &entry;
    }
    return nullptr;
}

bool HasEastAsianLayout(std::uint16_t language) {
    return language == 1041 || language == 1042 || language == 2052;
}

const ProgramLanguage* RunLanguage() {
    const char* value = std::getenv("CARDWELL_UI_LANG");
    const std::string locale = value ? value : "";
    for (const ProgramLanguage& entry : ProgramLanguages()) {
        if (locale == std::string(entry.locale) + ".UTF-8")
            return &entry;
    }
    return nullptr;
}
