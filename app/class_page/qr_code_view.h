// picQrCode: the page's address as a QR code, as large as the window lets it be, every module
// the same whole number of pixels, with its light margin, so that a camera at the back of a
// room reads it off a projector.
#pragma once

#include "class_page/qr_code.h"

#include <QString>
#include <QWidget>

namespace pelmora {

class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    const QrCode& code() const { return code_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QrCode code_;
};

} // namespace pelmora
