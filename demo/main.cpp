// Demonstration program: analyses a synthetic cosine, conjugates the spectrum,
// analyses the first 2500 of its values again and prints one line per bin.
#include <cmath>
#include <iostream>

#include "demo/fread.hpp"
#include "vesk/vesk.hpp"

int main()
{
    double* sig_re = new double[2500];
    double* sig_im = new double[2500];
    double* conj_re = new double[4096];
    double* conj_im = new double[4096];

    fread(sig_re, sig_im, "data.txt", 2500);

    // The cosine replaces every sample read: 5 cycles over the block.  The
    // imaginary parts are zeros that carry the sign of the sine.
    sig_re[0] = 1.0;
    sig_im[0] = 0.0;
    for (int i = 1; i < 2500; ++i) {
        const double x = ((i * 6.283185306) / 25000) * 50;
        sig_re[i] = std::cos(x);
        sig_im[i] = 0 * std::sin(x);
    }

    std::cout << std::endl;

    vesk4::vesk<double> first_pass(sig_re, sig_im, 2500, 12, "F0 raw", 0.004, 800.0, 0.12, 0.54);
    for (int i = 0; i < first_pass.nfft; ++i) {
        conj_re[i] = first_pass.re[i];
        conj_im[i] = -first_pass.im[i];
    }

    // Only the first 2500 of the 4096 conjugated values are analysed.
    vesk4::vesk<double> second_pass(conj_re, conj_im, 2500, 12, "F0 raw", 0.004, 800.0, 0.12, 0.54);
    for (int i = 0; i < second_pass.nfft; ++i)
        std::cout << "VVVV " << i << " " << second_pass.re[i] << std::endl;

    delete[] sig_re;
    delete[] sig_im;
    delete[] conj_re;
    delete[] conj_im;
    return 0;
}
