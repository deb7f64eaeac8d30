#pragma once

#include "words/wording.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>
#include <string>

// Outside any namespace, as Qt's resource macro needs.
inline void load_quillmere_translations() {
    Q_INIT_RESOURCE(quillmere_translations);
}

namespace quillmere::testing {

// The program's Chinese texts for as long as it lives, for a window built meanwhile, those that
// code without Qt words included; English when `chinese` is false. Link the test with
// qm_language.
class ChineseTexts {
  public:
    explicit ChineseTexts(bool chinese) {
        if (!chinese) {
            return;
        }
        load_quillmere_translations();
        translator_ = std::make_unique<QTranslator>();
        if (!translator_->load(QStringLiteral(":/i18n/quillmere_zh_CN.qm"))) {
            qFatal("no Chinese translation");
        }
        QCoreApplication::installTranslator(translator_.get());
        words::install_lookup([](const char* context, const char* source) {
            return QCoreApplication::translate(context, source).toStdString();
        });
    }
    ~ChineseTexts() {
        if (translator_) {
            words::install_lookup(nullptr);
            QCoreApplication::removeTranslator(translator_.get());
        }
    }
    ChineseTexts(const ChineseTexts&) = delete;
    ChineseTexts& operator=(const ChineseTexts&) = delete;

  private:
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace quillmere::testing
